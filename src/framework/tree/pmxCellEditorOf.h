#pragma once

#include "tarveno_export.h"
// An in-place editor of one cell kind. TPMXCellEditorOf<C, T, Base> is a
// Base (TPMXTreeCellEditor or one of its kinds) that edits cells of class C
// in columns of type T: cell() and cellType() answer the edited cell and its
// column's type as such, so the kind's edit and FinishEditing use them
// without asking the objects themselves.
//
// Unlike a drawer's target, neither is known in advance: an application may
// register the editor for another element class, and a plan file may give a
// column a type of another kind. The accessors then answer nullptr, and the
// kind edits as the base does (its control is neither filled nor read).

#include <type_traits>

#include "pmxTreeCell.h"

template <class C, class T, class Base = TPMXTreeCellEditor>
class TARVENO_EXPORT TPMXCellEditorOf : public Base {
    static_assert(std::is_base_of_v<TPMXTreeCellEditor, Base>);
    static_assert(std::is_base_of_v<TPMXTreeCell, C>);
    static_assert(std::is_base_of_v<TPMXTreeCellType, T>);

public:
    using Base::Base;

protected:
    // The edited cell; nullptr without one or for a cell that is not a C.
    C *cell() const { return dynamic_cast<C *>(this->Cell); }
    // The type of the edited cell's column; nullptr without a cell or a
    // type, or for a type that is not a T.
    T *cellType() const { return this->Cell ? dynamic_cast<T *>(this->Cell->DataType()) : nullptr; }
};
