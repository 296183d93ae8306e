#include "vorn/app/entry.h"

int main(int argc, char** argv) { return vorn::app::run_main(argc, argv); }
