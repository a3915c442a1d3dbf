// openpty() and login_tty(), which every POSIX system has but declares in a
// header of its own.
#pragma once

#if __has_include(<pty.h>)
#include <pty.h>   // Linux: openpty
#include <utmp.h>  // Linux: login_tty
#elif __has_include(<libutil.h>)
#include <libutil.h>  // FreeBSD
#else
#include <util.h>  // macOS, OpenBSD, NetBSD
#endif
