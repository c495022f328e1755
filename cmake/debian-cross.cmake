# Cross builds with Debian's cross toolchains and multiarch libraries, for the toolchain
# files beside this one, which set CMAKE_SYSTEM_PROCESSOR, VARNOK_CROSS_TRIPLET,
# VARNOK_CROSS_QEMU, VARNOK_CROSS_LOADER and VARNOK_DEB_ARCH first. The programs are built
# with <triplet>-gcc/g++ against the :<arch> development packages; the tests run under
# qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VARNOK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VARNOK_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VARNOK_CROSS_TRIPLET})

# Libraries and their CMake packages are looked up in the target's multiarch folder
# /usr/lib/<triplet> (CMake adds it for CMAKE_LIBRARY_ARCHITECTURE), never in the build
# machine's /usr/lib/x86_64-linux-gnu.

# pkg-config reads the target's .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${VARNOK_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

# These machines have no binfmt_misc: every program of the target is started through
# qemu-user, by ctest and by the tests that start the project's programs themselves, as
#   qemu-<cpu> -L / /usr/<triplet>/lib/<loader> --library-path /usr/<triplet>/lib PROGRAM
# The cross toolchain's dynamic loader is started by name, with its own C library and C++
# runtime first in the search path: the libraries the programs were linked with. The
# rest (ncursesw, vterm) comes from the :<arch> multiarch packages in /usr/lib/<triplet>.
# Two obvious ways fail:
# - "-L /usr/<triplet>" alone makes the cross loader load the multiarch libc6:<arch>
#   (the host's /etc/ld.so.cache leads there), on an up-to-date Debian 12 a later point
#   release than the cross toolchain's (2.36-9+deb12u* against 2.36-8cross1): every
#   fork()ed child then crashes (armhf) or spins (arm64);
# - any -L sysroot also becomes the guest's "/": a listing of the root directory shows
#   the sysroot's lib and include, and the door's case-blind search for /TMP/... fails.
# "-L /" keeps the guest's files the host's even where /etc/qemu-binfmt/<cpu> exists.
# LD_PRELOAD names libraries of the build machine (libfaketime in the tests): they are for
# qemu, which reads the clock for the guest; "-U LD_PRELOAD" keeps them from the guest.
# In the sanitizer build LeakSanitizer is off: it stops the process with ptrace to look
# for leaks, which qemu-user does not give, and fails every program at its exit. The rest
# of ASan and UBSan work under qemu-user (the native sanitizer build still checks leaks).
# The setting goes into qemu's own environment through env: the sanitizers read
# /proc/self/environ, which is qemu's, not what qemu's -E gives the guest.
find_program(VARNOK_QEMU_PROGRAM ${VARNOK_CROSS_QEMU} NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR)
if(VARNOK_SANITIZE)
  find_program(VARNOK_ENV_PROGRAM env NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNOK_ENV_PROGRAM} ASAN_OPTIONS=detect_leaks=0)
endif()
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR ${VARNOK_QEMU_PROGRAM} -L / -U LD_PRELOAD
     /usr/${VARNOK_CROSS_TRIPLET}/lib/${VARNOK_CROSS_LOADER}
     --library-path /usr/${VARNOK_CROSS_TRIPLET}/lib)

# The Debian package is for the target's architecture.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VARNOK_DEB_ARCH})
