// The whole driver: run folders, processes, windows, prompts and message boxes.
#pragma once

#include "dialogs.h"
#include "process.h"
#include "run_folder.h"
#include "runtime/unique_handle.h"
#include "text.h"
#include "wait.h"
#include "window.h"
