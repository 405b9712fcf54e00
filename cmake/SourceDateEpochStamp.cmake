# cmake -D STAMP=FILE -P SourceDateEpochStamp.cmake: FILE holds the build's SOURCE_DATE_EPOCH
# (empty when unset) and is written only when that value changed, so what depends on it is
# made again exactly when the value changed.
set(value "$ENV{SOURCE_DATE_EPOCH}\n")
set(before "")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" before)
endif()
if(NOT before STREQUAL value)
  file(WRITE "${STAMP}" "${value}")
endif()
