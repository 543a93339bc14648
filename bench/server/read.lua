-- Authenticated single-row kv_store read, as the app loads a value.
package.path = debug.getinfo(1, "S").source:match("@(.*/)") .. "?.lua;" .. package.path
local common = require("common")

function init(args)
  local path = "/rest/v1/kv_store?select=value,updated_at&user_id=eq." .. args[3] .. "&key=eq.sections"
  wrk.method = "GET"
  wrk.headers = common.headers(args)
  request_text = wrk.format("GET", path)
end

function request()
  return request_text
end

function done(summary, latency, requests)
  common.report("read (single row)", summary, latency)
end
