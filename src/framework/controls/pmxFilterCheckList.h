#pragma once

#include "tarveno_export.h"
// The check list of the column filter: a Qt list of a column's distinct
// texts, each with a check box. The filter area's editor shows it over the
// chart control (pmxTreeHeaderFilterEditor.h) through the editor factory,
// which makes it for the check-list kind.

#include <QListWidget>

#include <vector>

class TARVENO_EXPORT TPMXFilterCheckList : public QListWidget {
    Q_OBJECT
public:
    // 100 x 100, hidden.
    explicit TPMXFilterCheckList(QWidget *parent = nullptr);

    // Replaces the items (each with a check box) without reporting changes.
    void setItems(const QStringList &items, const std::vector<bool> &checked);
    QStringList items() const;
    std::vector<bool> checks() const;

signals:
    // The user changed a check mark.
    void checksChanged();

private:
    void checkChanged(QListWidgetItem *item);
    bool FFilling = false;
};
