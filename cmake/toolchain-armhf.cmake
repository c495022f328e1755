# 32-bit ARM with hardware floating point (Debian armhf; Raspberry Pi OS 32-bit):
# cmake -DCMAKE_TOOLCHAIN_FILE=this.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VARNOK_CROSS_TRIPLET arm-linux-gnueabihf)
set(VARNOK_CROSS_QEMU qemu-arm)
set(VARNOK_CROSS_LOADER ld-linux-armhf.so.3)
set(VARNOK_DEB_ARCH armhf)
# The sanitizer build has UndefinedBehaviorSanitizer alone. AddressSanitizer's 32-bit ARM
# shadow lies where qemu-user puts the guest's stack and libraries (just below
# 0x40000000; a Linux kernel puts them near 0xb6000000-0xbf000000), and under qemu it
# reports errors that are none (stack-use-after-scope in memset, unknown-crash).
set(VARNOK_SANITIZERS undefined CACHE STRING "The sanitizers of VARNOK_SANITIZE")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
