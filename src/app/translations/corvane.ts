<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>HostChannelsGroup</name>
    <message>
        <source>Other alerts (down and up)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Webhook:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desktop popup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A desktop notification: critical when the host is down, normal when it is up again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slack / chat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An http:// or https:// URL that gets a POST for each down and up notice, e.g. https://ntfy.example.org/ops</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A program and its arguments, run without a shell for each notice, with CORVANE_HOST, CORVANE_STATE, CORVANE_REASON and CORVANE_TIME set; quote an argument with blanks in &quot;...&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parent:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The host this one is reached through: while it is down, this host&apos;s down notices are held</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HostOptionsForm</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input error: %1 (%2) is blank.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HostOptionsLayout</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping:success  IP:available. Ping:failure  IP:no available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan Port (S)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan Port:success IP:available. Scan Port:failure IP:no available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping and Scan Port (A)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping:failure  then the port is scanned. Only when the port scan fails too  IP:no available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email alert %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a test mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smtp Host:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smtp Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failure:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example:smtp.example.com or 192.0.2.25</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UserID:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sender&apos;s mailbox, Example:ops@example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send To:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipient&apos;s mailbox, Example:admin@example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example:server error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No TLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No TLS: a plain session. STARTTLS: the session turns secure after it starts (usually port 587). TLS: secure from the first byte (usually port 465). The server&apos;s certificate and name are always checked against the system&apos;s trusted certificates.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recovery mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When this host answers again after an alert mail went out, send a mail through each alert that is on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alert at most every</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The least time between two alert mails of this host; blank or 0: a mail at every threshold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Services</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane</name>
    <message>
        <source>IP Error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error Record.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(MsWindows)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Linux/Unix)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOCAL IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PORT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REMOTE  IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no entries.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smtp Host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smtp Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UserID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Security</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Webhook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::AboutDialog</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Ver %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host monitor, ping and port scanner
for one operator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::AllPortPage</name>
    <message>
        <source>All Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Port Scan running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tcp Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>of</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Udp Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TcpPort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UdpPort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service (Default )</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the scan report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan reports (*.log *.txt);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP ports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDP ports</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::ClearStrip</name>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::FileViewer</name>
    <message>
        <source>The file cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(the last %1 MiB of the file)
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::HistoryChart</name>
    <message>
        <source>Round trip (ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lowest to highest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average round trip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round trip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed checks</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::HistoryView</name>
    <message>
        <source>History - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 90 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Availability: %1 % (%2 of %3 checks succeeded)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Availability: no checks in this range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each point: %1 of checks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each point: one check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not recording: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported %1 checks to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show as table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round-trip time chart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round-trip time table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lowest (ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average (ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highest (ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round trip: last %1 ms, lowest %2 ms, highest %3 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round trip: none in this range</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::HostOptionsDialog</name>
    <message>
        <source>Reply:%1 Code:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::HostTree</name>
    <message>
        <source>IP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address and Http address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete %1 %2: %3?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hosts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also remove the check history of %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hosts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host to add</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::MainWindow</name>
    <message>
        <source>The check history could not be written (%1). The monitor goes on; checks are kept and written once the history file can be written again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 V%2 (K)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Ver %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WWW.CORVANE.EXAMPLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Port Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Port Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>scan finished: %1 open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitor Settings...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help  Topics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitor running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>service scan finished: %1 found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear log file %1 (Yes/No)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings could not be saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The metrics endpoint could not start: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The desktop could not open this file:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Monitor List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Time Out List</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::MonitorSettingsDialog</name>
    <message>
        <source>Monitor Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How long an echo waits for its reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hosts a monitor pass checks at the same time; 1 checks one after the other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Serve Prometheus metrics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADDRESS:PORT, an IPv6 address in brackets; /metrics is served there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Echo time-out:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Checks at once:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which of a name&apos;s addresses are tried first: the system&apos;s order, IPv4 or IPv6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address &amp;family:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::NetStatSheets</name>
    <message>
        <source>Ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Port Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Port Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tcp NetStat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Udp NetStat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Statistics</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::PingPage</name>
    <message>
        <source>Ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reserved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RRT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TTL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minutes:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping group time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Times:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Msec:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beep:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear the Monitor list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear the Time out list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Echo time-out, checks at once, Prometheus metrics, address family</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::ServiceChoiceDialog</name>
    <message>
        <source>Service Option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::ServicePage</name>
    <message>
        <source>Service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service Scan running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To, part %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From, part %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Services</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From, IPv6 address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To, IPv6 address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv6 ends that differ in their last group alone, at most 254 addresses</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::SinglePortPage</name>
    <message>
        <source>Single Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reply</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::StatusLine</name>
    <message>
        <source>Monitor running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitor stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 checked in this pass, %3 failing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hosts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::TrayStatus</name>
    <message>
        <source>Corvane: no host is failing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corvane: not answering: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close to tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>corvane::UpDown</name>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
