// The tests' precompiled headers: the program's, and GoogleTest.
#pragma GCC system_header

#include "precompiled.h"

#include <gtest/gtest.h>
