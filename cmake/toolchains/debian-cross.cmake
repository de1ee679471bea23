# Shared part of the cross toolchain files: Debian's cross compilers and
# multiarch libraries (no sysroot: the target's packages live in
# /usr/lib/<triple>), tests run through qemu-user, and the target's JDK
# unpacked by scripts/install-deps-cross, as are the target's libraries
# that cannot be installed beside the host's. The including file sets
# STORYHUB_CROSS_TRIPLE, STORYHUB_CROSS_ARCH (Debian's name) and
# STORYHUB_CROSS_QEMU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${STORYHUB_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${STORYHUB_CROSS_TRIPLE}-g++)

# The system's libc for the target is installed, so qemu finds the target's
# loader and libraries in their usual places; `-L /usr/<triple>` would mix
# the cross toolchain's loader with the system's libc (hangs and crashes).
find_program(STORYHUB_QEMU ${STORYHUB_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${STORYHUB_QEMU})

# The target's libraries that cannot be installed beside the host's,
# unpacked by scripts/install-deps-cross.
if(NOT STORYHUB_CROSS_DEPS)
  set(STORYHUB_CROSS_DEPS "${CMAKE_BINARY_DIR}/deps")
endif()
set(STORYHUB_CROSS_DEPS "${STORYHUB_CROSS_DEPS}" CACHE PATH
    "The target's libraries unpacked by scripts/install-deps-cross")
# try_compile reads this file again in the same process: without the value
# it would point the environment below at its own folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STORYHUB_CROSS_DEPS)

# Only the target's .pc files, the unpacked ones first.
set(ENV{PKG_CONFIG_LIBDIR}
    "${STORYHUB_CROSS_DEPS}/usr/lib/${STORYHUB_CROSS_TRIPLE}/pkgconfig:${STORYHUB_CROSS_DEPS}/usr/lib/pkgconfig:/usr/lib/${STORYHUB_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

# The target's JDK: its libjvm and headers; javac and jar stay the host's.
if(NOT STORYHUB_CROSS_JDK)
  set(STORYHUB_CROSS_JDK "${CMAKE_BINARY_DIR}/jdk/usr/lib/jvm/java-17-openjdk-${STORYHUB_CROSS_ARCH}")
endif()
set(STORYHUB_CROSS_JDK "${STORYHUB_CROSS_JDK}" CACHE PATH "The target's JDK (unpacked by scripts/install-deps-cross)")
if(EXISTS "${STORYHUB_CROSS_JDK}/lib/server/libjvm.so")
  set(JAVA_JVM_LIBRARY "${STORYHUB_CROSS_JDK}/lib/server/libjvm.so" CACHE FILEPATH "")
  set(JAVA_INCLUDE_PATH "${STORYHUB_CROSS_JDK}/include" CACHE PATH "")
  set(JAVA_INCLUDE_PATH2 "${STORYHUB_CROSS_JDK}/include/linux" CACHE PATH "")
  set(JAVA_AWT_INCLUDE_PATH "${STORYHUB_CROSS_JDK}/include" CACHE PATH "")
endif()
