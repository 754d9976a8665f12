#pragma once
// Fixtures for the editable cell kinds: a tree plan with one column of a
// given kind, a chart control that drives a cell's editor the way the
// controller does, and a save and load round trip of the plan's rows.

#include "TreeInvariants.h"
#include "pmxCanvasVC.h"
#include "pmxController.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "pmxDataSource.h"

#include <algorithm>
#include <memory>
#include <vector>

// A chart control as editors see it: on stopEditing it finishes the editor
// and records its operation, as the controller does.
class EditChart : public QWidget, public TPMXControllerIntf {
public:
    EditChart()
    {
        resize(400, 300);
        show();
        QApplication::setActiveWindow(this);
        (void)QTest::qWaitForWindowActive(this);
    }
    QWidget *getControl() override { return this; }
    TPMXDataSource *getDataSource() override { return dataSource; }
    TPMXDocumentSetup *shownDocument() override { return dataSource ? dataSource->root() : nullptr; }
    void editorStopped() override { Notify(stopEditing, 0, 0); }
    void editorLeftCell(bool up) override { Notify(treeCellExit, up ? 1 : 0, 0); }
    void Notify(mouseEvent event, int, int)
    {
        events.push_back(event);
        if (event == stopEditing && editor) {
            std::unique_ptr<TPMXObjectEditorIntf> e = std::move(editor);
            if (std::unique_ptr<TPMXOperation> op = e->FinishEditing())
                stack.doOperation(std::move(op));
        }
    }
    // As the controller: the editor, edit, and at once done when modal.
    bool startEditing(TPMXTreeCell *cell)
    {
        editor = cell->CreateEditor();
        if (!editor)
            return false;
        editor->SetController(this);
        if (std::unique_ptr<TPMXOperation> op = editor->edit(cell))
            stack.addOperation(std::move(op));
        if (editor->IsModal())
            editor.reset();
        return editor != nullptr;
    }
    bool editing() const { return editor != nullptr; }
    int count(mouseEvent e) const { return int(std::count(events.begin(), events.end(), e)); }

    TPMXDataSource *dataSource = nullptr;
    std::unique_ptr<TPMXObjectEditorIntf> editor;
    TPMXUndoRedoStack stack;
    std::vector<mouseEvent> events;
};

// A tree plan with one column of kind T (the plan owns the type) and a row
// for each text given.
template <class T>
struct KindPlan : TreePlan {
    explicit KindPlan(const QStringList &texts = {QStringLiteral("a")}, int width = 160)
    {
        type = make<T>();
        addColumn(type, QStringLiteral("Column"), width);
        for (const QString &t : texts)
            addRow(nullptr, {t});
    }
    TPMXTreeCell *cell(int r) const { return row(r)->getCell(0); }
    template <class C>
    C *cellAs(int r) const
    {
        return dynamic_cast<C *>(cell(r));
    }
    // Paints the tree, which lays out every cell and gives it its control
    // area.
    void paint()
    {
        QImage img(400, 300, QImage::Format_RGB32);
        tarveno::TCanvas canvas(&img);
        TPMXCanvasVC vc(&canvas);
        vc.setVisibleArea(tarveno::TRect{0, 0, 400, 300});
        root->getDrawer(vtGanttGraph)->Draw(vc);
    }
    T *type = nullptr;
};

// Saves a root node and its rows to an INI file and loads it again.
struct RowsRoundTrip {
    TPMXTreeNode *run(TPMXTreeNode *root)
    {
        path = dir.filePath(QStringLiteral("cells.ini"));
        {
            TPMXINIFIle out(path);
            out.beginSave();
            TPMXEntityFactory f{pmxPlanKinds()};
            f.saveObject(QStringLiteral("root"), out, root);
            out.flush();
        }
        media = std::make_unique<TPMXINIFIle>(path);
        auto *loaded = dynamic_cast<TPMXTreeNode *>(factory.loadObject(QStringLiteral("root"), *media, nullptr));
        if (loaded)
            loaded->setIndexes(0);
        return loaded;
    }
    QString read(const QString &section, const QString &key) const
    {
        return media ? media->readStr(section, key, QStringLiteral("<none>")) : QString();
    }
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TPMXINIFIle> media;
    TPMXEntityFactory factory{pmxPlanKinds()};
};
