-- The write mix of many devices: each request upserts the 1 KB row of another account with that
-- account's token, so that no two requests in a row write the same row.
--   wrk ... -s writes.lua URL -- PUBLISHABLE_KEY ACCOUNTS_FILE
package.path = debug.getinfo(1, "S").source:match("@(.*/)") .. "?.lua;" .. package.path
local common = require("common")

local requests = {}
local counter = 0
local threads = 0

-- Each thread starts at another account.
function setup(thread)
  thread:set("offset", threads * 7919)
  threads = threads + 1
end

function init(args)
  local filler = string.rep("x", 1000)
  for line in io.lines(args[2]) do
    local token, uid = line:match("^(%S+) (%S+)$")
    if token then
      local headers = {
        ["Host"] = wrk.host .. ":" .. wrk.port,
        ["apikey"] = args[1],
        ["Authorization"] = "Bearer " .. token,
        ["Content-Type"] = "application/json",
        ["Prefer"] = "resolution=merge-duplicates",
      }
      local body = '{"user_id":"' .. uid .. '","key":"sections","value":{"sections":[{"content":"' ..
                   filler .. '"}]},"updated_at":"2024-05-01T12:34:56.789Z"}'
      requests[#requests + 1] =
        wrk.format("POST", "/rest/v1/kv_store?on_conflict=user_id,key", headers, body)
    end
  end
  counter = offset % #requests
end

function request()
  counter = counter % #requests + 1
  return requests[counter]
end

function done(summary, latency, requests)
  common.write_summary(summary, latency)
end
