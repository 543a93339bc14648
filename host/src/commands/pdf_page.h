// The document a note is printed from: the note without scripts inside a locked-down page.
#pragma once

#include <string>
#include <string_view>

namespace velora {

// Removes every <script …>…</script> span (tags matched without regard to ASCII case; an
// unterminated one takes the rest of the text). Passes repeat until no "<script" is left, since
// one pass can join the pieces of "<scr<script></script>ipt>" into a new script element.
std::string without_script_elements(std::string_view html);

// The printed document: page frame with a policy that allows no scripts, connections, frames
// or forms, the print style sheet, and the note's HTML as the body.
std::string print_document(std::string_view note_html);

}  // namespace velora
