{
    "GD": "battlegulper1"
}
