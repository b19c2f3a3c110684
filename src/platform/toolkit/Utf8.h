#pragma once
// UTF-8 text as code points, for the toolkit's text metrics, cropping and typing. Bytes that are no
// valid UTF-8 become U+FFFD each, so a damaged text still measures and never splits a sequence.
#include <string>
#include <string_view>

namespace toolkit {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view codePoints);

}  // namespace toolkit
