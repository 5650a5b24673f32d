/*
 * SPDX-FileCopyrightText: The Earthguard developers
 *
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

/*
 * A test pad for the library's unchanged Linux joystick driver, loaded with
 * LD_PRELOAD: /dev/input/js0 opens the read end of the FIFO named by
 * FAKEPAD_FIFO, and the joydev ioctls on it answer FAKEPAD_AXES axes,
 * FAKEPAD_BUTTONS buttons and the name FAKEPAD_NAME. The test writes
 * struct js_event records into the FIFO. The pad is plugged in while the
 * FIFO exists: without it js0 is missing, as is every other joystick node.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

/* Stands in front of the C library's open, access, close and ioctl, so that a program polling for
   a joystick finds a FIFO in its place. A successful open of js0 leaves the FIFO's descriptor in
   padfd, ioctl answers the joydev queries on that descriptor alone, and close forgets it. Calls
   that don't concern the pad go on to the real function, looked up at first use and kept in a
   static pointer. */
#define PAD_NODE "/dev/input/js0"
#define JOYDEV_VERSION 0x020100

static int padfd = -1;

static const char *fifo(void) { return getenv("FAKEPAD_FIFO"); }

static int setting(const char *name, int fallback)
{
    const char *v = getenv(name);
    /* A variable that is set but holds no number counts as 0, not as the fallback. */
    return v ? atoi(v) : fallback;
}

static int isjoysticknode(const char *path)
{
    /* 13 and 7 are the lengths of the two prefixes, so js0, js1 and so on match whatever follows. */
    return strncmp(path, "/dev/input/js", 13) == 0 || strncmp(path, "/dev/js", 7) == 0;
}

static int missing(void)
{
    errno = ENOENT;
    return -1;
}

/* The FIFO's read end for js0 while it exists; no other joystick node. */
static int openpad(const char *path)
{
    const char *f = fifo();
    if (strcmp(path, PAD_NODE) != 0 || !f) {
        return missing();
    }
    static int (*realopen)(const char *, int, ...);
    if (!realopen) {
        realopen = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
    }
    /* Opening a FIFO for reading blocks until a writer comes; O_NONBLOCK lets the driver open the
       pad before the test has opened its end. The caller's own flags are not used. */
    int fd = realopen(f, O_RDONLY | O_NONBLOCK);
    if (fd >= 0) {
        padfd = fd;
    }
    return fd;
}

/* The mode argument exists only when a file may be created, so it is read only then. O_TMPFILE
   shares bits with O_DIRECTORY, hence the comparison with the whole mask. */
#define OPEN_WRAPPER(name)                                                                                     \
    int name(const char *path, int flags, ...)                                                                 \
    {                                                                                                          \
        static int (*real)(const char *, int, ...);                                                            \
        mode_t mode = 0;                                                                                       \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                         \
            va_list ap;                                                                                        \
            va_start(ap, flags);                                                                               \
            mode = va_arg(ap, mode_t);                                                                         \
            va_end(ap);                                                                                        \
        }                                                                                                      \
        if (isjoysticknode(path)) {                                                                            \
            return openpad(path);                                                                              \
        }                                                                                                      \
        if (!real) {                                                                                           \
            real = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, #name);                                   \
        }                                                                                                      \
        return real(path, flags, mode);                                                                        \
    }

OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

int __open_2(const char *path, int flags) { return open(path, flags); }
/* glibc's fortified headers may turn a two-argument open into these entry points, which would
   otherwise pass the wrappers by. */
int __open64_2(const char *path, int flags) { return open(path, flags); }

/* js0 is there while the FIFO is. */
int access(const char *path, int how)
{
    static int (*real)(const char *, int);
    if (isjoysticknode(path)) {
        const char *f = fifo();
        /* This access call enters the wrapper again, with the FIFO's path, which goes on to the
           real function as long as it isn't itself a joystick name. */
        if (strcmp(path, PAD_NODE) != 0 || !f || access(f, F_OK) != 0) {
            return missing();
        }
        return 0;
    }
    if (!real) {
        real = (int (*)(const char *, int))dlsym(RTLD_NEXT, "access");
    }
    return real(path, how);
}

int close(int fd)
{
    static int (*real)(int);
    if (fd == padfd) {
        /* The system hands out closed numbers again: a file that later got this one would have its
           ioctls answered as the pad's. */
        padfd = -1;
    }
    if (!real) {
        real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    }
    return real(fd);
}

int ioctl(int fd, unsigned long request, ...)
{
    static int (*real)(int, unsigned long, ...);
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    /* padfd is -1 while no pad is open, so without the first test an ioctl on a failed descriptor
       would match it. */
    if (fd >= 0 && fd == padfd) {
        if (request == JSIOCGVERSION) {
            *(unsigned int *)arg = JOYDEV_VERSION;
            return 0;
        }
        if (request == JSIOCGAXES) {
            *(unsigned char *)arg = (unsigned char)setting("FAKEPAD_AXES", 8);
            return 0;
        }
        if (request == JSIOCGBUTTONS) {
            *(unsigned char *)arg = (unsigned char)setting("FAKEPAD_BUTTONS", 11);
            return 0;
        }
        /* The request carries the caller's buffer size, so its value differs from caller to
           caller; only the type and number are compared, and the size is taken out below. */
        if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == _IOC_NR(JSIOCGNAME(0))) {
            const char *name = getenv("FAKEPAD_NAME");
            size_t len = _IOC_SIZE(request);
            if (!name) {
                name = "Earthguard test pad";
            }
            if (len > 0) {
                /* With a buffer of 8, the default name is cut to "Earthgu" plus the closing zero,
                   and 7 is returned. */
                strncpy((char *)arg, name, len - 1);
                ((char *)arg)[len - 1] = 0;
            }
            return (int)strlen((char *)arg);
        }
    }
    if (!real) {
        real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    }
    return real(fd, request, arg);
}
