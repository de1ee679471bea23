# 32-bit ARMv7 with hardware floating point (armeabi-v7a phones):
# scripts/cross-test armhf.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(STORYHUB_CROSS_TRIPLE arm-linux-gnueabihf)
set(STORYHUB_CROSS_ARCH armhf)
set(STORYHUB_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# Mesa's llvmpipe generates ARM code at run time and, under qemu-arm, draws
# some frames wrong (softpipe, which interprets, draws them right; real
# devices were not tried): the tests use softpipe there.
set(STORYHUB_TEST_ENVIRONMENT "GALLIUM_DRIVER=softpipe")
