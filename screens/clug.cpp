#include "screens/clug.h"

#include <cstring>

#include "platform/pc/dos.h"
#include "platform/pc/graphics.h"
#include "screens/texts.h"

// The plain text exists only in s1, for the length of the call: each byte
// loses the offset plus its place, then the text is turned round.
void clug(std::int16_t x, std::int16_t y, const char* s2) {
  char s1[texts::buffer];
  std::strcpy(s1, s2);
  auto j = static_cast<std::int16_t>(std::strlen(s1));
  for (std::int16_t i = 0; i < j; i++)
    s1[i] = static_cast<char>(static_cast<unsigned char>(s1[i]) - texts::base - i);
  dos::strrev(s1);
  outtextxy(x, y, s1);
}
