# 64-bit ARM (Debian arm64; Raspberry Pi OS 64-bit): cmake -DCMAKE_TOOLCHAIN_FILE=this.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VARNOK_CROSS_TRIPLET aarch64-linux-gnu)
set(VARNOK_CROSS_QEMU qemu-aarch64)
set(VARNOK_CROSS_LOADER ld-linux-aarch64.so.1)
set(VARNOK_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
