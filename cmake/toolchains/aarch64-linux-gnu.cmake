# 64-bit ARM (arm64-v8a phones): scripts/cross-test arm64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(STORYHUB_CROSS_TRIPLE aarch64-linux-gnu)
set(STORYHUB_CROSS_ARCH arm64)
set(STORYHUB_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
