#pragma once

// THeaded: a class whose first signal's brief is a heading meant for the
// whole block, written as documentation where a comment was meant.
class THeaded {
signals:
    /// SIGNALS. Each change of the class is also a signal.
    void changed();
};
