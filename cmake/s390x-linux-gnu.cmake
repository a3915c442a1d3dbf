# Linux on s390x, big-endian (preset s390x; scripts/install-deps s390x).
set(cross_arch s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
