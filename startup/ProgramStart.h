#pragma once
// The start of a program: quiet on a normal run, without hiding warnings.
//
// Qt warns on every start where XDG_RUNTIME_DIR is unset (a container, a
// CI job, a cron job), and the offscreen platform warns about each window
// operation it does not implement ("This plugin does not support
// propagateSizeHints()", "... raise()"). Neither says anything about the
// program.

#include <QString>

// Before the application object: gives the process a private runtime
// folder when XDG_RUNTIME_DIR is unset (pmxPrivateRuntimeDir of the
// temporary folder; left unset when none can be had) and installs the
// message filter.
void pmxPrepareProgramStart();

// "<parent>/runtime-<user id>", made with mode 0700 when missing. An
// existing one is used only when it is a folder (not a link) of this user
// with mode 0700; otherwise, or when it cannot be made, empty.
QString pmxPrivateRuntimeDir(const QString &parent);

// Drops the offscreen platform's "This plugin does not support ..."
// warnings while the platform is "offscreen"; every other message goes to
// the handler that was installed before (Qt's own when none).
void pmxInstallMessageFilter();
