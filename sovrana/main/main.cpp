// The program `sovrana`.
#include "sovrana/main/startup.h"

int main(int argc, char **argv) {
  return sovrana::RunSovrana(argc, argv);
}
