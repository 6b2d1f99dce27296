#!/usr/bin/perl
# A display connection that lets the game down: listens on a TCP port and
# relays each connection to the X server's socket, except that the first
# DROP connections are closed at once and connection number CUT (counting
# from 1, 0 for none) is closed after the client has sent CUT_BYTES bytes.
# Prints "ready" once it listens. Usage:
#   flaky_display.pl PORT X_SOCKET DROP CUT CUT_BYTES
use strict;
use warnings;
use IO::Socket::INET;
use IO::Socket::UNIX;
use IO::Select;

my ($port, $xsock, $drop, $cut, $cut_bytes) = @ARGV;
my $listen = IO::Socket::INET->new(LocalAddr => '127.0.0.1', LocalPort => $port, Listen => 16, ReuseAddr => 1)
    or die "flaky_display: cannot listen on $port: $!\n";
$| = 1;
print "ready\n";
my $sel = IO::Select->new($listen);
my (%peer, %sent, %number);
my $count = 0;
sub close_pair {
    my $s = shift;
    my $p = delete $peer{$s};
    for my $h ($s, $p) {
        next unless defined $h;
        delete $peer{$h};
        $sel->remove($h);
        close $h;
    }
}
while (1) {
    for my $s ($sel->can_read) {
        if ($s == $listen) {
            my $c = $listen->accept or next;
            $count++;
            if ($count <= $drop) { close $c; next; }
            my $x = IO::Socket::UNIX->new(Peer => $xsock) or do { close $c; next; };
            $peer{$c} = $x; $peer{$x} = $c;
            $number{$c} = $count; $sent{$c} = 0;
            $sel->add($c, $x);
            next;
        }
        next unless exists $peer{$s};
        my $buf;
        my $n = sysread($s, $buf, 65536);
        if (!$n) { close_pair($s); next; }
        if (exists $number{$s}) {  # from the client
            $sent{$s} += $n;
            if ($number{$s} == $cut && $sent{$s} > $cut_bytes) { print "cut $cut\n"; close_pair($s); next; }
        }
        syswrite($peer{$s}, $buf);
    }
}
