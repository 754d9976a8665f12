// Draws the palette pictures of the Designer plugin: one picture a control,
// at 24 x 24 and at twice that for high-density screens. Run once when a
// picture changes (target tarveno-designer-icons, not built by default); the
// PNG files it writes are checked in beside it.
//
//   tarveno-designer-icons FOLDER

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor kFrame(0x5a, 0x63, 0x70);
const QColor kTask(0x3b, 0x78, 0xc4);
const QColor kDone(0x2f, 0x9e, 0x5b);
const QColor kLink(0x30, 0x30, 0x30);

// A white sheet with a grey frame, the ground of each picture.
void sheet(QPainter &p)
{
    p.setPen(QPen(kFrame, 1.0));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 2.5, 21, 19), 2, 2);
}

// The Gantt chart: a task column, three bars down the time line (the
// first with its progress), a link and a milestone.
void gantt(QPainter &p)
{
    sheet(p);
    p.setPen(QPen(QColor(0xc8, 0xcd, 0xd4), 1.0));
    p.drawLine(QPointF(7.5, 3), QPointF(7.5, 21));
    for (qreal y : {8.5, 13.5})
        p.drawLine(QPointF(2, y), QPointF(22, y));
    p.setPen(QPen(kFrame, 1.0));
    for (qreal y : {5.5, 10.5, 15.5})
        p.drawLine(QPointF(3, y + 0.5), QPointF(6, y + 0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kTask);
    p.drawRect(QRectF(8.5, 4.5, 7, 3));
    p.setBrush(kDone);
    p.drawRect(QRectF(8.5, 4.5, 4, 3));
    p.setBrush(kTask);
    p.drawRect(QRectF(13.5, 9.5, 6, 3));
    // The link from the first bar's end to the second's start.
    p.setPen(QPen(kLink, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(15.5, 6), QPointF(17, 6), QPointF(17, 9)}));
    // A milestone.
    p.setPen(Qt::NoPen);
    p.setBrush(kLink);
    p.drawPolygon(QPolygonF({QPointF(19, 14), QPointF(21, 16.5), QPointF(19, 19), QPointF(17, 16.5)}));
}

// The PERT chart: four nodes, one start, two in parallel, one end.
void pert(QPainter &p)
{
    sheet(p);
    const QRectF nodes[] = {QRectF(2.5, 10, 5, 4), QRectF(9.5, 5, 5, 4), QRectF(9.5, 15, 5, 4),
                            QRectF(16.5, 10, 5, 4)};
    p.setPen(QPen(kLink, 1.0));
    auto link = [&](const QRectF &a, const QRectF &b) {
        p.drawLine(QPointF(a.right(), a.center().y()), QPointF(b.left(), b.center().y()));
    };
    link(nodes[0], nodes[1]);
    link(nodes[0], nodes[2]);
    link(nodes[1], nodes[3]);
    link(nodes[2], nodes[3]);
    p.setPen(QPen(kTask.darker(130), 1.0));
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i == 0 || i == 3 ? kDone : kTask);
        p.drawRoundedRect(nodes[i], 1, 1);
    }
}

// The spin edit: an edit box with a number and the up and down buttons.
void spin(QPainter &p)
{
    p.setPen(QPen(kFrame, 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 6.5, 21, 11));
    // "12" as strokes, sharp at 24 pixels where a font would blur.
    p.setPen(QPen(kLink, 1.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(5, 9), QPointF(5, 15));
    p.drawPolyline(QPolygonF({QPointF(7.5, 9.5), QPointF(10, 9), QPointF(10.5, 11), QPointF(7.5, 15), QPointF(11, 15)}));
    p.setPen(QPen(kFrame, 1.0));
    p.setBrush(QColor(0xe4, 0xe7, 0xeb));
    p.drawRect(QRectF(15.5, 6.5, 7, 5.5));
    p.drawRect(QRectF(15.5, 12, 7, 5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kLink);
    p.drawPolygon(QPolygonF({QPointF(17, 10.5), QPointF(19, 8), QPointF(21, 10.5)}));
    p.drawPolygon(QPolygonF({QPointF(17, 13.5), QPointF(19, 16), QPointF(21, 13.5)}));
}

bool write(const QString &folder, const char *name, const std::function<void(QPainter &)> &draw)
{
    for (int scale : {1, 2}) {
        QImage image(24 * scale, 24 * scale, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            draw(p);
        }
        const QString file =
            QStringLiteral("%1/%2%3.png").arg(folder, QLatin1String(name), scale == 1 ? QString() : QStringLiteral("@2x"));
        if (!image.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarveno-designer-icons FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    return write(folder, "TPMXGanttGraph", gantt) && write(folder, "TPMXPertGraph", pert)
                   && write(folder, "TpmxSpinEdit", spin)
               ? 0
               : 1;
}
