# Linux on arm64 (preset arm64, and the arm64 packages; scripts/install-deps arm64).
set(cross_arch aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
