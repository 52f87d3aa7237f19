{
    "GD": "battlegulper4"
}
