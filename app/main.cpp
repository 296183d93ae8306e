/*
 * Passes the module-loading runner, so modes run from a shared module.
 */
#include "vorn/app/entry.h"

int main(int argc, char** argv) { return vorn::app::run_main_with(argc, argv, &vorn::app::run_mode_from_module); }
