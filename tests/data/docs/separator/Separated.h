#pragma once

// TSeparated: a class whose member's brief is a section separator, written
// as documentation where a comment was meant.
class TSeparated {
public:
    /// ---- storage -------------------------------------------------------
    QString storage() const;
};
