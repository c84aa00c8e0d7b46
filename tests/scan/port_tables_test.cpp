// The description tables: how many entries each holds and the rows that
// show the derivation rules (blanks, first lines, ranges, local additions,
// one description per port, ports without an entry).
#include <gtest/gtest.h>

#include <string>

#include "scan/port_tables.h"

namespace corvane {
namespace {

int countFilled(std::string_view (*desc)(long)) {
    int n = 0;
    for (long port = -1; port <= 65536; ++port) n += !desc(port).empty();
    return n;
}

TEST(PortTables, HoldTheRegistryRowsByTheirRules) {
    FillPortTables();
    EXPECT_EQ(countFilled(TcpPortDesc), 4129);
    EXPECT_EQ(countFilled(UdpPortDesc), 4119);
    EXPECT_EQ(filledTcpPortEntries(), 4129);
    EXPECT_EQ(filledUdpPortEntries(), 4119);

    struct Row {
        long port;
        const char* tcp;
        const char* udp; // nullptr: the same as tcp
    };
    const Row rows[] = {
        // nothing for port 0, out-of-range numbers, unassigned ports and port 9
        {0, "", nullptr}, {-1, "", nullptr}, {65536, "", nullptr}, {4, "", nullptr}, {9, "", nullptr},
        {15, " Unassigned [was netstat] ", ""},
        // blanks: one leading, the registry's trailing ones and one more
        {1, " TCP Port Service Multiplexer ", nullptr}, {2, " Management Utility ", nullptr},
        {7, " Echo ", nullptr}, {13, " Daytime (RFC 867) ", nullptr}, {19, " Character Generator ", nullptr},
        {22, " SSH Remote Login Protocol ", nullptr}, {23, " Telnet ", nullptr},
        {53, " Domain Name Server ", nullptr}, {110, " Post Office Protocol - Version 3 ", nullptr},
        {139, " NETBIOS Session Service ", nullptr}, {161, " SNMP ", nullptr},
        {179, " Border Gateway Protocol              ", nullptr}, {1080, " Socks     ", nullptr},
        {1433, " Microsoft-SQL-Server  ", nullptr}, {3306, " MySQL ", nullptr}, {3389, " MS WBT Server ", nullptr},
        {8080, " HTTP Alternate (see port 80) ", nullptr}, {26000, " quake ", nullptr},
        {1434, " Microsoft-SQL-Monitor ", " Microsoft-SQL-Monitor                 "},
        {399, " ISO Transport Class 2 Non-Control over TCP ", " ISO Transport Class 2 Non-Control over UDP "},
        {514, " cmd shell ", " syslog "},
        // first line of a description that runs over several
        {512, " remote process execution; ", " used by mail system to notify users "},
        {513, " remote login a la telnet; ", " maintains data bases showing who's "},
        // registered without a description
        {5000, "   ", nullptr}, {5001, "   ", nullptr},
        // one description where several services share a port
        {80, " World Wide Web HTTP ", nullptr}, {105, " Mailbox Name Nameserver ", nullptr},
        {113, " Authentication Service ", nullptr}, {126, " Unisys Unitary Login ", nullptr},
        {351, " bhoetty (added 5/21/97) ", " bhoetty "}, {352, " bhoedap4 (added 5/21/97) ", " bhoedap4 "},
        {666, " doom Id Software ", nullptr}, {750, " rfile ", " kerberos version iv "},
        {888, " CD Database Protocol ", " AccessBuilder "}, {999, " puprouter  ", nullptr},
        {1525, " Prospero Directory Service non-priv ", nullptr}, {1701, " l2tp ", nullptr},
        {2049, " Network File System - Sun Microsystems ", nullptr}, {4444, " NV Video default ", nullptr},
        {9100, " Printer PDL Data Stream  ", nullptr},
        // local additions
        {20, " File Transfer [Default Data](FTP)", " File Transfer [Default Data] "},
        {21, " File Transfer [Control](FTP)", nullptr}, {25, " Simple Mail Transfer (Smtp)", nullptr},
        {42, " Host Name Server (Wins)", nullptr}, {443, " http protocol over TLS/SSL (https)", nullptr},
        {1989, " cisco RSRB Priority 3 port(or MHSnet system) ", nullptr},
        {1992, " cisco STUN Priority 3 port(or IPsendmsg) ", nullptr},
        {3000, " HBCI(or RemoteWare Client) ", nullptr}, {3002, " EXLM Agent(or RemoteWare Client) ", nullptr},
        {4000, " Terabase ", " Terabase(or used by ICQ) "},
        {5555, " Personal Agent(used by HP Omniback) ", nullptr},
        // ranges, at both ends and just past them
        {3367, " Satellite Video Data Link ", nullptr}, {3371, " Satellite Video Data Link ", nullptr},
        {4200, " VRML Multi User Systems ", nullptr}, {4299, " VRML Multi User Systems ", nullptr},
        {6000, " X Window System ", nullptr}, {6063, " X Window System ", nullptr},
        {6064, " NDL-AHP-SVC ", nullptr}, {6665, " IRCU ", nullptr}, {6669, " IRCU ", nullptr},
        {7300, " The Swiss Exchange ", nullptr}, {7390, " The Swiss Exchange ", nullptr},
        {27000, " FLEX LM (1-10) ", nullptr}, {27009, " FLEX LM (1-10) ", nullptr},
        // the 2001 edition's rows and its upper end
        {1008, "", " Possibly used by Sun Solaris "}, {2905, " M3UA ", " De-registered (2001 June 07) "},
        {48556, " com-bardac-dw ", nullptr}, {48557, "", nullptr}, {65535, "", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("port " + std::to_string(r.port));
        EXPECT_EQ(TcpPortDesc(r.port), r.tcp);
        EXPECT_EQ(UdpPortDesc(r.port), r.udp ? r.udp : r.tcp);
    }

    // Filled in one table only.
    for (long port : {15, 100, 1644, 1800, 2030, 2564, 3454, 3565, 4030, 6455, 6456}) {
        EXPECT_FALSE(TcpPortDesc(port).empty()) << port;
        EXPECT_TRUE(UdpPortDesc(port).empty()) << port;
    }
    int highest = 0;
    for (long port = 1; port <= 65535; ++port)
        if (!TcpPortDesc(port).empty() || !UdpPortDesc(port).empty()) highest = static_cast<int>(port);
    EXPECT_EQ(highest, 48556);
}

} // namespace
} // namespace corvane
