// The test-support library: include this header only.
#pragma once

#include "tests/support/data_folder.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/table_images.h"
#include "tests/support/table_reading.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typist.h"
