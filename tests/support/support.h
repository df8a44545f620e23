// The test-support library: include this header only.
#pragma once

#include "tests/support/data_folder.h"   // IWYU pragma: export
#include "tests/support/fake_desktop.h"  // IWYU pragma: export
#include "tests/support/table_images.h"  // IWYU pragma: export
#include "tests/support/temp_dir.h"      // IWYU pragma: export
#include "tests/support/typist.h"        // IWYU pragma: export
