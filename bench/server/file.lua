-- A plain GET of one path: nginx's side of the write mix (nginx stores nothing).
--   wrk ... -s file.lua URL -- PATH
package.path = debug.getinfo(1, "S").source:match("@(.*/)") .. "?.lua;" .. package.path
local common = require("common")

function init(args)
  request_text = wrk.format("GET", args[1])
end

function request()
  return request_text
end

function done(summary, latency, requests)
  common.write_summary(summary, latency)
end
