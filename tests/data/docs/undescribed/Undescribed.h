#pragma once

// A header whose contract names no class of it.

// A class with a description.
class TDescribed {
public:
    // Does nothing.
    void run();
};

class TSilent {
public:
    // Does nothing either.
    void run();
};
