# Debian's emscripten runs its optimiser under node with Debian's own node modules (acorn) and
# its tools under Debian's own Python; a Python found earlier on PATH (pyenv, a venv) may lack
# what they import. So a web build sets both for the compiler checks here and, through launchers,
# for every compile and link step, and `emcmake cmake -S . -B build-web && cmake --build
# build-web` works from any shell. EMSDK_PYTHON and NODE_PATH already set are kept.
if(NOT CMAKE_TOOLCHAIN_FILE MATCHES "Emscripten\\.cmake$")
  return()
endif()
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  set(GLIMMER_EM_NODE_PATH "$ENV{NODE_PATH}")
else()
  set(GLIMMER_EM_NODE_PATH /usr/share/nodejs)
endif()
if(DEFINED ENV{EMSDK_PYTHON} AND NOT "$ENV{EMSDK_PYTHON}" STREQUAL "")
  set(GLIMMER_EM_PYTHON "$ENV{EMSDK_PYTHON}")
else()
  set(GLIMMER_EM_PYTHON /usr/bin/python3)
endif()
set(ENV{NODE_PATH} "${GLIMMER_EM_NODE_PATH}")
set(ENV{EMSDK_PYTHON} "${GLIMMER_EM_PYTHON}")
set(GLIMMER_EM_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${GLIMMER_EM_NODE_PATH}
    EMSDK_PYTHON=${GLIMMER_EM_PYTHON})
list(JOIN GLIMMER_EM_LAUNCHER " " launcher_line)
set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "${launcher_line}")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${launcher_line}")
