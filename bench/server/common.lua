-- Shared by the scenarios: the credentials come after "--" on the wrk command line:
--   wrk ... -s read.lua URL -- PUBLISHABLE_KEY ACCESS_TOKEN USER_ID [VALUE_BYTES]
local M = {}

-- Setting wrk.headers replaces wrk's own, Host among them: without it an HTTP/1.1 server must
-- answer 400.
function M.headers(args)
  return {
    ["Host"] = wrk.host .. ":" .. wrk.port,
    ["apikey"] = args[1],
    ["Authorization"] = "Bearer " .. args[2],
    ["Accept"] = "application/json",
    ["X-Client-Info"] = "velora-bench",
  }
end

function M.report(name, summary, latency)
  local seconds = summary.duration / 1e6
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write +
                 summary.errors.status + summary.errors.timeout
  io.write(string.format("%-22s %9.0f req/s   p50 %6.2f ms   p99 %6.2f ms   errors %d\n", name,
    summary.requests / seconds, latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    errors))
end

-- With BENCH_OUT set, the summary goes there as JSON, in the figures latency.mjs prints.
function M.write_summary(summary, latency)
  local out = os.getenv("BENCH_OUT")
  if not out then return end
  local f = io.open(out, "w")
  local failed = summary.errors.connect + summary.errors.read + summary.errors.write +
                 summary.errors.status + summary.errors.timeout
  f:write(string.format(
    '{"requests":%d,"seconds":%.3f,"p50":%.3f,"p90":%.3f,"p99":%.3f,"max":%.3f,"failed":%d}\n',
    summary.requests, summary.duration / 1e6, latency:percentile(50) / 1000,
    latency:percentile(90) / 1000, latency:percentile(99) / 1000, latency.max / 1000, failed))
  f:close()
end

return M
