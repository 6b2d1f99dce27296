# A single-host Slurm cluster of the test's own, and an sshd of its own:
# sourced by slurm_recipe.sh. Everything lives under $CLUSTER (a folder the
# caller made): the munge key and socket, slurm.conf, the spool and state
# folders, the pid files and the logs. Nothing is installed here and nothing
# of the machine's own configuration is read or changed.

# A TCP port nobody listens on, from a range away from Slurm's defaults.
free_port() {
    local p
    for _ in $(seq 1 200); do
        p=$((20000 + RANDOM % 20000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
    done
    return 1
}

# poll SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds.
poll() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.2
    done
}

# Starts munged, slurmctld and slurmd; returns 1 (with the reason in
# $CLUSTER_WHY) when the daemons cannot start here.
cluster_start() {
    CLUSTER_WHY=""
    local c=$CLUSTER
    mkdir -p "$c/munge" "$c/spool/ctld" "$c/spool/d" "$c/log" "$c/run" && chmod 700 "$c/munge" || return 1
    dd if=/dev/urandom of="$c/munge/munge.key" bs=1024 count=1 status=none && chmod 400 "$c/munge/munge.key"
    munged --force --socket="$c/munge/socket" --key-file="$c/munge/munge.key" --pid-file="$c/run/munged.pid" \
        --log-file="$c/log/munged.log" --seed-file="$c/munge/seed" 2>"$c/log/munged.err" \
        || { CLUSTER_WHY="munged does not start: $(tail -1 "$c/log/munged.err")"; return 1; }
    local ctld_port d_port host cpus mem
    ctld_port=$(free_port) && d_port=$(free_port) || { CLUSTER_WHY="no free port"; return 1; }
    host=$(hostname -s)
    cpus=$(nproc)
    mem=$(awk '/MemTotal/ { print int($2 / 1024 / 2) }' /proc/meminfo)
    cat >"$c/slurm.conf" <<CONF
ClusterName=burnwatch-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$d_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$c/munge/socket
StateSaveLocation=$c/spool/ctld
SlurmdSpoolDir=$c/spool/d
SlurmctldPidFile=$c/run/slurmctld.pid
SlurmdPidFile=$c/run/slurmd.pid
SlurmctldLogFile=$c/log/slurmctld.log
SlurmdLogFile=$c/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
SchedulerParameters=defer_batch=0
SchedulerTimeSlice=5
MinJobAge=300
MailProg=/bin/true
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$mem State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
    export SLURM_CONF=$c/slurm.conf
    slurmctld -i 2>"$c/log/slurmctld.err" || { CLUSTER_WHY="slurmctld does not start: $(tail -1 "$c/log/slurmctld.err")"; return 1; }
    slurmd 2>"$c/log/slurmd.err" || { CLUSTER_WHY="slurmd does not start: $(tail -1 "$c/log/slurmd.err")"; return 1; }
    if ! poll 30 node_idle; then
        CLUSTER_WHY="the node does not come up: $(sinfo -h -o '%T %E' 2>&1 | head -1); $(tail -2 "$c/log/slurmd.log" 2>/dev/null | tr '\n' ' ')"
        return 1
    fi
}
node_idle() { sinfo -h -o %T | grep -qx idle; }

# Stops what cluster_start started, by the pids it wrote.
cluster_stop() {
    local c=$CLUSTER f pid
    for f in slurmd slurmctld munged; do
        [ -s "$c/run/$f.pid" ] || continue
        pid=$(cat "$c/run/$f.pid")
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
}

# An sshd of the test's own on 127.0.0.1: its own host key, one authorized
# key, a free port; `ssh -F $CLUSTER/ssh/config HOST` reaches it for HOST
# localhost, host1 and host2 (two names for "other machines"). Its
# sessions' PATH is $SSH_PATH, the machines' installed programs.
sshd_start() {
    SSH_WHY=""
    local s=$CLUSTER/ssh port
    mkdir -p "$s" && chmod 700 "$s"
    ssh-keygen -q -t ed25519 -N '' -f "$s/host_key" && ssh-keygen -q -t ed25519 -N '' -f "$s/id" || { SSH_WHY="ssh-keygen fails"; return 1; }
    cp "$s/id.pub" "$s/authorized_keys" && chmod 600 "$s/authorized_keys"
    port=$(free_port) || { SSH_WHY="no free port"; return 1; }
    mkdir -p /run/sshd
    cat >"$s/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $s/host_key
PidFile $s/sshd.pid
AuthorizedKeysFile $s/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
SetEnv PATH=$SSH_PATH
MaxStartups 100
MaxSessions 100
CONF
    cat >"$s/config" <<CONF
Host localhost host1 host2
  HostName 127.0.0.1
  Port $port
  IdentityFile $s/id
  IdentitiesOnly yes
  UserKnownHostsFile $s/known_hosts
  StrictHostKeyChecking no
  LogLevel ERROR
  BatchMode yes
CONF
    "$(command -v sshd)" -f "$s/sshd_config" -E "$s/sshd.log" || { SSH_WHY="sshd does not start: $(tail -1 "$s/sshd.log")"; return 1; }
    poll 10 ssh -F "$s/config" localhost true || { SSH_WHY="ssh to the test's sshd fails: $(tail -1 "$s/sshd.log")"; return 1; }
}
sshd_stop() {
    local f=$CLUSTER/ssh/sshd.pid
    [ -s "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
}
