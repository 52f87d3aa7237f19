{
    "GD": "battlegulper3"
}
