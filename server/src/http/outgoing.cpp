#include "http/outgoing.h"

#include <curl/curl.h>

#include <memory>

#include "util/text.h"
#include "velora/form.h"

namespace velora {
namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  if (body->size() + size * count > 1024 * 1024) return 0;  // providers answer in kilobytes
  body->append(data, size * count);
  return size * count;
}

Result<HttpReply, std::string> perform(CURL* c, const std::string& url) {
  HttpReply reply;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) return fail(std::string(curl_easy_strerror(rc)));
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

}  // namespace

Result<HttpReply, std::string> http_post_form(
    const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail(std::string("cannot start libcurl"));
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += percent_encode(name) + "=" + percent_encode(value);
  }
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  return perform(curl.get(), url);
}

Result<HttpReply, std::string> http_get(const std::string& url, const std::string& bearer) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail(std::string("cannot start libcurl"));
  std::string header = "Authorization: Bearer " + bearer;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, header.c_str()), curl_slist_free_all);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  return perform(curl.get(), url);
}

}  // namespace velora
