# 32-bit ARM with hardware floating point (Debian armhf; Raspberry Pi OS 32-bit):
# cmake -DCMAKE_TOOLCHAIN_FILE=this.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VARNOK_CROSS_TRIPLET arm-linux-gnueabihf)
set(VARNOK_CROSS_QEMU qemu-arm)
set(VARNOK_CROSS_LOADER ld-linux-armhf.so.3)
set(VARNOK_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
