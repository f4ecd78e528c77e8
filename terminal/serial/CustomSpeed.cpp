// Kept apart from the termios code: <asm/termbits.h> and <termios.h> cannot
// be included together.
#include "terminal/serial/CustomSpeed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace terminal {

bool SetCustomSpeed(int fd, uint32_t speed, bool drain) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = speed;
  t.c_ospeed = speed;
  return ioctl(fd, drain ? TCSETSW2 : TCSETS2, &t) == 0;
}

}  // namespace terminal
