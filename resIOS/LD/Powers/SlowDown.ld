{
    "GD": "SlowDown"
}
