-- SPDX-License-Identifier: GPL-3.0-or-later
-- wrk: the same form POST on every request (a table poll, or the trivial handler's yardstick).
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = os.getenv("NF_POLL_BODY")
