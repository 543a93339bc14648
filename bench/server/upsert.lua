-- Authenticated kv_store upsert of a value of the given size, as the app pushes a value. The
-- rows rotate over 64 keys of one user.
package.path = debug.getinfo(1, "S").source:match("@(.*/)") .. "?.lua;" .. package.path
local common = require("common")

-- done() runs in wrk's main Lua state, which never sees init(); the label comes from outside.
label = os.getenv("BENCH_LABEL") or "upsert"

local counter = 0
local requests_by_key = {}

function init(args)
  local size = tonumber(args[4])
  local headers = common.headers(args)
  headers["Content-Type"] = "application/json"
  headers["Prefer"] = "resolution=merge-duplicates"
  local filler = string.rep("x", size)
  for k = 0, 63 do
    local body = '{"user_id":"' .. args[3] .. '","key":"bench-' .. k ..
                 '","value":{"sections":[{"content":"' .. filler ..
                 '"}]},"updated_at":"2024-05-01T12:34:56.789Z"}'
    requests_by_key[k] = wrk.format("POST", "/rest/v1/kv_store?on_conflict=user_id,key", headers, body)
  end
end

function request()
  counter = counter + 1
  return requests_by_key[counter % 64]
end

function done(summary, latency, requests)
  common.report(label, summary, latency)
end
