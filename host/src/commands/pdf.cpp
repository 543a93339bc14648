// export_pdf: the note's HTML printed to a PDF file through a hidden web view.
#include "commands/args.h"
#include "commands/command_table.h"
#include "commands/file_rules.h"
#include "commands/pdf_page.h"
#include "commands/results.h"

namespace velora {
namespace {

Json export_pdf(const Json& args, CommandContext& context) {
  const auto title = args::required_string(args, "title");
  const auto html = args::required_string(args, "html");
  const auto path = context.dialogs.choose_save_path(
      {"PDF Olarak Dışa Aktar", file_name_stem(title) + ".pdf", {{"PDF", {"pdf"}}}});
  if (!path) return results::canceled();
  const auto printed =
      context.desktop.print_to_pdf(print_document(without_script_elements(html)), *path);
  if (!printed) return results::error(printed.error());
  return results::file_saved(*path);
}

}  // namespace

void add_pdf_commands(CommandMap& commands) {
  commands.emplace("export_pdf", Command{Refusal::Record, export_pdf});
}

}  // namespace velora
