#include "http/request.h"

#include "velora/text.h"

namespace velora {

std::string_view HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equals_ascii_ci(key, name)) return value;
  return {};
}

QueryParams HttpRequest::query() const {
  auto question = target.find('?');
  if (question == std::string::npos) return {};
  std::string_view query = std::string_view(target).substr(question + 1);
  return parse_form(query.substr(0, query.find('#')));
}

}  // namespace velora
