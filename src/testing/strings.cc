#include "testing/strings.h"

std::string Repeat(int count, char c) {
  return count < 1 ? std::string() : std::string(static_cast<std::size_t>(count), c);
}

std::string Repeat(int count, std::string_view piece) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

std::size_t Occurrences(std::string_view text, std::string_view piece) {
  if (piece.empty()) return 0;
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}
