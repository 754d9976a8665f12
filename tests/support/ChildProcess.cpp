#include "ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

} // namespace

ChildRun runChild(const QString &program, const QStringList &args, const ChildLimits &limits)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The heap reserves 64 MiB of address space for each thread's arena, so
    // that a bound on the address space would count the threads the
    // machine's cores give the child (Qt's pool among them) more than the
    // memory it uses: two arenas are shared by all.
    if (limits.addressSpaceLimit > 0 && !kAddressSanitizer)
        env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    env.insert(limits.environment);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (!limits.workDir.isEmpty())
        child.setWorkingDirectory(limits.workDir);
    // A sanitizer build sets a factor: the same work takes longer there.
    const int scale = std::max(1, qEnvironmentVariableIntValue("PMX_TEST_TIME_SCALE"));
    const int seconds = limits.seconds * scale;
    const rlim_t fileSize = rlim_t(limits.fileSizeLimit);
    const rlim_t addressSpace = kAddressSanitizer ? 0 : rlim_t(limits.addressSpaceLimit);
    // AddressSanitizer puts a red zone around each local on the stack: a
    // recursion takes about twice the stack there, so the child gets four
    // times the limit.
    const rlim_t stack = rlim_t(limits.stackLimit) * (kAddressSanitizer ? 4 : 1);
    // Between fork and exec: only async-signal-safe calls.
    child.setChildProcessModifier([seconds, fileSize, addressSpace, stack] {
        if (stack > 0) {
            const rlimit limit{stack, stack};
            ::setrlimit(RLIMIT_STACK, &limit);
        }
        if (fileSize > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSize, fileSize};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (addressSpace > 0) {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::alarm(unsigned(seconds));
    });
    child.start(program, args);
    ChildRun r;
    if (!child.waitForStarted(10000)) {
        r.killed = true;
        r.output = QStringLiteral("the child did not start: ") + child.errorString();
        return r;
    }
    if (!child.waitForFinished((seconds + 10) * 1000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    r.output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() == QProcess::NormalExit) {
        r.exitCode = child.exitCode();
    } else {
        r.killed = true;
        r.output += QStringLiteral("\n(ended by a signal: a crash, or no end within %1 s)").arg(seconds);
    }
    return r;
}

ChildRun runTestInChild(const QString &name, const ChildLimits &limits)
{
    return runChild(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + name},
                    limits);
}
