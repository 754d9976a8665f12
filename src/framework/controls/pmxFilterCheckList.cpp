/*
 * Fills a check list from two parallel lists and reads it back the same way, with FFilling keeping
 * setItems from announcing its own changes as the user's.
 */
#include "pmxFilterCheckList.h"

TPMXFilterCheckList::TPMXFilterCheckList(QWidget *parent) : QListWidget(parent)
{
    resize(100, 100);
    hide();
    connect(this, &QListWidget::itemChanged, this, &TPMXFilterCheckList::checkChanged);
}

void TPMXFilterCheckList::setItems(const QStringList &items, const std::vector<bool> &checked)
{
    // Without this flag, setting each item's state would reach checkChanged through itemChanged.
    FFilling = true;
    clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QListWidgetItem(items[i], this);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Marks missing from checked count as off: three items with one true mark give on, off,
        // off.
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
    if (!FFilling)
        emit checksChanged();
}
