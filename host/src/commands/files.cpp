// pick_image, save_text_file, save_guide_pdf, confirm, open_external, set_memory_level.
#include <system_error>

#include "app/file_io.h"
#include "commands/args.h"
#include "commands/command_table.h"
#include "commands/file_rules.h"
#include "commands/results.h"
#include "velora/base64.h"

namespace velora {
namespace {

constexpr std::uintmax_t kMaxImageBytes = 30ull * 1024 * 1024;

const std::vector<platform::FileFilter>& image_filters() {
  static const std::vector<platform::FileFilter> filters = {
      {"Resimler",
       {"png", "jpg", "jpeg", "jpe", "jfif", "gif", "webp", "bmp", "svg", "ico", "avif", "tif",
        "tiff"}},
      {"Tüm Dosyalar", {"*"}}};
  return filters;
}

Json pick_image(const Json&, CommandContext& context) {
  const auto path = context.dialogs.choose_open_path({"Resim Seç", image_filters()});
  if (!path) return results::canceled();
  std::error_code error;
  const auto size = std::filesystem::file_size(*path, error);
  if (error) return results::error(error.message());
  if (size > kMaxImageBytes) return results::error("Dosya çok büyük (maks 30 MB)");
  const auto bytes = read_file(*path);
  if (!bytes) return results::error(bytes.error());
  const auto extension = lowercase_extension(*path);
  if (!extension) return results::error("Desteklenmeyen dosya türü");
  return Json{{"ok", true},
              {"dataUrl", "data:image/" + image_subtype(*extension) + ";base64," +
                              base64_encode(bytes.value())}};
}

Json save_text_file(const Json& args, CommandContext& context) {
  const auto title = args::required_string(args, "title");
  const auto text = args::required_string(args, "text");
  const auto ext = args::required_string(args, "ext");
  const auto type = text_export_type(ext);
  const auto path = context.dialogs.choose_save_path(
      {type.title, file_name_stem(title) + "." + type.filter.extensions.front(), {type.filter}});
  if (!path) return results::canceled();
  // Always with a byte-order mark, so that editors on Windows read the text as UTF-8.
  const auto written = write_file(*path, "\xEF\xBB\xBF" + text);
  if (!written) return results::error(written.error());
  return results::file_saved(*path);
}

struct GuideDocument {
  const char* file_name;
  const char* dialog_title;
  const char* proposed_name;
};

Json save_guide_pdf(const Json& args, CommandContext& context) {
  const auto lang = args::optional_string(args, "lang");
  const GuideDocument guide =
      lang == "en"
          ? GuideDocument{"velora-user-guide.pdf", "Save the user guide", "Velora-User-Guide.pdf"}
          : GuideDocument{"velora-kullanim-kilavuzu.pdf", "Kullanım Kılavuzunu Kaydet",
                          "Velora-Kullanim-Kilavuzu.pdf"};
  const auto resource = context.builtin_files.find_by_name(guide.file_name);
  const auto bytes = resource ? context.builtin_files.read(*resource) : std::nullopt;
  if (!bytes) return results::error("Kılavuz dosyası bulunamadı");
  const auto path = context.dialogs.choose_save_path(
      {guide.dialog_title, guide.proposed_name, {{"PDF", {"pdf"}}}});
  if (!path) return results::canceled();
  const auto written = write_file(*path, *bytes);
  if (!written) return results::error(written.error());
  return results::file_saved(*path);
}

Json confirm(const Json& args, CommandContext& context) {
  const Json& opts = args::required(args, "opts");
  if (!opts.is_object())
    throw args::InvalidArguments("invalid argument `opts`: expected an object");
  const auto field = [&](const char* name) {
    return args::optional_string(opts, name).value_or("");
  };
  const auto title = field("title");
  const auto message = field("message");
  const auto detail = field("detail");
  const auto confirm_label = field("confirmLabel");
  return context.dialogs.confirm({title.empty() ? "Onay" : title,
                                  detail.empty() ? message : message + "\n\n" + detail,
                                  confirm_label.empty() ? "Onayla" : confirm_label, "İptal"});
}

Json open_external(const Json& args, CommandContext& context) {
  const auto link = external_link(args::required_string(args, "url"));
  if (!link) return results::error(link.error());
  const auto opened = context.desktop.open_with_default_handler(link.value());
  return opened ? results::ok() : results::error(opened.error());
}

Json set_memory_level(const Json& args, CommandContext& context) {
  context.desktop.set_memory_level(args::required_bool(args, "low"));
  return nullptr;
}

}  // namespace

void add_file_commands(CommandMap& commands) {
  commands.emplace("pick_image", Command{Refusal::Record, pick_image});
  commands.emplace("save_text_file", Command{Refusal::Record, save_text_file});
  commands.emplace("save_guide_pdf", Command{Refusal::Record, save_guide_pdf});
  commands.emplace("confirm", Command{Refusal::False, confirm});
  commands.emplace("open_external", Command{Refusal::Record, open_external});
  commands.emplace("set_memory_level", Command{Refusal::Null, set_memory_level});
}

}  // namespace velora
