# Preloaded into the CMake cache of every library (cmake -C). CheckTypeSize reads a type's size out
# of the compiled test program, which emcc leaves in the .wasm beside the .js CMake looks at, so
# every check_type_size would come back empty. These are wasm32's sizes (emcc confirms them with
# static asserts); the names are the ones the libraries' own checks use.
foreach(entry
    INT16_SIZE=2 UINT16_SIZE=2 U_INT16_SIZE=2 INT32_SIZE=4 UINT32_SIZE=4 U_INT32_SIZE=4
    INT64_SIZE=8 SHORT_SIZE=2 INT_SIZE=4 LONG_SIZE=4 LONG_LONG_SIZE=8
    SIZEOF_INT64_T=8 SIZEOF_LONG=4 SIZEOF_LONG_LONG=8 SIZEOF_SSIZE_T=4 SIZEOF_WCHAR_T=4
    SIZEOF_VOIDP=4 SIZEOF_OFF_T=8)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 size)
  set(HAVE_${name} TRUE CACHE INTERNAL "")
  set(${name} ${size} CACHE INTERNAL "")
endforeach()
