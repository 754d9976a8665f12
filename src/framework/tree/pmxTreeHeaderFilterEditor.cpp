#include "pmxTreeHeaderFilterEditor.h"

TPMXFilterCheckList::TPMXFilterCheckList(TPMXTreeHeaderFilterArea *area) : QListWidget(nullptr), FArea(area)
{
    resize(100, 100);
    hide();
    connect(this, &QListWidget::itemChanged, this, &TPMXFilterCheckList::checkChanged);
}

void TPMXFilterCheckList::setItems(const QStringList &items, const std::vector<bool> &checked)
{
    FFilling = true;
    clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QListWidgetItem(items[i], this);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        const bool on = std::size_t(i) < checked.size() && checked[std::size_t(i)];
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    FFilling = false;
}

QStringList TPMXFilterCheckList::items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(item(i)->text());
    return out;
}

std::vector<bool> TPMXFilterCheckList::checks() const
{
    std::vector<bool> out;
    for (int i = 0; i < count(); ++i)
        out.push_back(item(i)->checkState() == Qt::Checked);
    return out;
}

void TPMXFilterCheckList::checkChanged(QListWidgetItem *)
{
    if (FFilling || !FArea)
        return;
    FArea->OnClickContent(items(), checks());
}

std::unique_ptr<TPMXOperation> TPMXTreeHeaderFilterAreaEditor::edit(TPMXPublishedObject *obj)
{
    FTarget = dynamic_cast<TPMXTreeHeaderFilterArea *>(obj);
    if (!FTarget || !FTarget->target())
        return nullptr;
    FTarget->setVisibleState(3);
    auto *list = qobject_cast<TPMXFilterCheckList *>(FTarget->filterBox());
    if (!list) {
        list = new TPMXFilterCheckList(FTarget);
        FTarget->setFilterBox(list);
    }
    if (TPMXControllerIntf *c = GetController())
        if (QWidget *control = c->getControl())
            list->setParent(control);
    const TRect B = FTarget->rect();
    const int w = FTarget->target()->getWidth();
    list->setGeometry(B.Left + 24 - w, B.Top + 18, w, list->height());
    const QStringList items = FTarget->checkListItems();
    list->setItems(items, FTarget->initialChecks(items));
    list->show();
    list->raise();
    return nullptr;
}

std::unique_ptr<TPMXOperation> TPMXTreeHeaderFilterAreaEditor::FinishEditing()
{
    if (FTarget) {
        if (auto *list = qobject_cast<TPMXFilterCheckList *>(FTarget->filterBox()))
            list->hide();
        FTarget->setVisibleState(1);
    }
    return TPMXObjectEditor::FinishEditing();
}
