#include <cstdio>

int main() {
  std::fputs("Pelorin2: the front panel window is not built yet.\n", stderr);
  return 1;
}
