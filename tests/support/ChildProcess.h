#pragma once
// Runs a program, or one disabled test of the running test program, in a
// child process, for cases that could hang (an alarm ends the child), cases
// that need a limit on the size of the files the child writes
// (RLIMIT_FSIZE, with SIGXFSZ ignored, so that a write past the limit fails
// with EFBIG as one past a full disk fails with ENOSPC), cases whose
// memory must stay within a bound (RLIMIT_AS: an allocation past it fails,
// and the child with it) and cases that need a given stack size.
//
//     ChildRun r = runTestInChild("PrintJob.DISABLED_FullDisk", {.fileSizeLimit = 100000});
//     EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ChildLimits {
    // The alarm: the child ends with SIGALRM after this many seconds (times
    // PMX_TEST_TIME_SCALE from the environment, which sanitizer builds set).
    int seconds = 60;
    // Largest file the child may write, in bytes; 0 for no limit.
    qint64 fileSizeLimit = 0;
    // Largest address space the child may map, in bytes; 0 for no limit.
    // Not set under AddressSanitizer, whose shadow memory alone maps far
    // more (its own allocation checks stand in). With a limit the child's
    // heap keeps two arenas for all its threads (MALLOC_ARENA_MAX), each of
    // which would otherwise reserve 64 MiB of the bound.
    qint64 addressSpaceLimit = 0;
    // The size of the child's main stack (RLIMIT_STACK), in bytes; 0 for
    // this process's. Four times that under AddressSanitizer, whose red
    // zones around the locals make each frame larger.
    qint64 stackLimit = 0;
    // Added to the environment.
    QProcessEnvironment environment;
    // Where the child runs; empty for this process's folder.
    QString workDir;
};

struct ChildRun {
    // The exit code; -1 when the child did not end normally.
    int exitCode = -1;
    // Ended by a signal (the alarm after a hang, or a crash), or not started.
    bool killed = false;
    // Standard output and error, merged.
    QString output;
};

ChildRun runChild(const QString &program, const QStringList &args, const ChildLimits &limits = {});
// The disabled test `name` ("Suite.DISABLED_Case") of this test program.
ChildRun runTestInChild(const QString &name, const ChildLimits &limits = {});
